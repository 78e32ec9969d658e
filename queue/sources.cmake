# The macro queue, printing and browsing: the language, playback and the
# recorder, the editor, printing, thumbnails, the browser and contact sheets;
# at the top the subsystem's header.
include(queue/language/sources.cmake)
include(queue/playback/sources.cmake)
include(queue/editor/sources.cmake)
include(queue/printing/sources.cmake)
include(queue/thumbnails/sources.cmake)
include(queue/browser/sources.cmake)
include(queue/sheets/sources.cmake)
