# Files of Features/Search; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Search/AiAnswers.h Features/Search/AiAnswers.cpp
  Features/Search/AnswerProviders.h Features/Search/AnswerProviders.cpp
  Features/Search/GeminiClient.h Features/Search/GeminiClient.cpp
  Features/Search/QuickSearch.h Features/Search/QuickSearch.cpp
  Features/Search/WebAnswerProviders.h Features/Search/WebAnswerProviders.cpp
  Features/Search/VoiceAsk.h Features/Search/VoiceAsk.cpp
)
list(APPEND QM_QML
  Features/Search/NotchSearchView.qml
)
