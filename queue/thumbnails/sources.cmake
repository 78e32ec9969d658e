# Thumbnails of image files: the maker, the sampler and the per-folder
# catalogs with their file.
list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/thumbnails/catalogfile.cpp
  queue/thumbnails/thumbsample.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/thumbnails/catalog.cpp
  queue/thumbnails/thumbnail.cpp
)
