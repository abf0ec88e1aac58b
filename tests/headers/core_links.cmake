# LINKS: the link list of the hwprops target. Anything beyond its header target is a dependency
# the pure core must not have (record I/O, the legacy layer, a third-party library).
if(NOT LINKS STREQUAL "hwprops_headers")
  message(FATAL_ERROR "hwprops links more than the standard library: ${LINKS}")
endif()
