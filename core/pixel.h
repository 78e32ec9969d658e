// Pixel and colour utilities.
#pragma once
#include <cstdint>

int BuildRandomTable(int32_t seed);  // 1 on success
void FreeRandomTable();
