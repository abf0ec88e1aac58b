#include <hwprops/records.h>

SolvstRecord SOLVST{};
