#pragma once

#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

// A function with ZEPDR1's calling convention and nothing computed (see call_floor.cpp).
decltype(ZEPDR1) relations_call_floor;
