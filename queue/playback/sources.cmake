# Playing and recording queues: the player with its log and error program,
# the recorder and the queue menu commands, queue files and file loops.
list(APPEND ZADIRI_WIN_SOURCES
  queue/playback/qfiles.cpp
  queue/playback/qplay.cpp
  queue/playback/qrecord.cpp
)
