// Resource numbers shared by the program's code and its resource script.
#pragma once
#define IDS_PROGRAMNAME 1800
