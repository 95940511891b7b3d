#pragma once

#include "screening/analysisreply.h"

class GData;

// The result values the hub holds.
ResultValues resultValuesOf(const GData& data);
void storeResultValues(GData& data, const ResultValues& values);
