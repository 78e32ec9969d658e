# The queue language: the quote-aware tokenizer, line grammar and values,
# the bracket keywords and the rows of every queue command.
list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/language/qkeys.cpp
  queue/language/qlang.cpp
  queue/language/qtok.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/language/qrows.cpp
  queue/language/qtokthread.cpp
)
