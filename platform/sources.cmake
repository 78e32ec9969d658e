# The platform layer: the image-format library's portable codecs.
include(platform/accuimr5/sources.cmake)
