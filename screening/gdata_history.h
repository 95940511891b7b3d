#pragma once

#include "screening/historyfile.h"

class GData;

// The screening the hub holds, as its history line records it.
HistoryEntry historyEntryOf(const GData& data);
