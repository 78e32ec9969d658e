# The grid, the rulers and the guides of an image window: their arithmetic,
# their option dialogs and the guides files.
list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/grid/gridcalc.cpp
  panels/grid/guidescalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/grid/grid.cpp
  panels/grid/griddlg.cpp
  panels/grid/guides.cpp
  panels/grid/guidesfile.cpp
  panels/grid/rulerdlg.cpp
  panels/grid/rulers.cpp
)
