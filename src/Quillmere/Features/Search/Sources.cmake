# Files of Features/Search; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Search/AiAnswers.h Features/Search/AiAnswers.cpp
  Features/Search/AnswerProviders.h Features/Search/AnswerProviders.cpp
  Features/Search/GeminiClient.h Features/Search/GeminiClient.cpp
  Features/Search/QuickSearch.h Features/Search/QuickSearch.cpp
  Features/Search/WebAnswerProviders.h Features/Search/WebAnswerProviders.cpp
  Features/Search/VoiceAsk.h Features/Search/VoiceAsk.cpp
  Features/Search/AnswerCardModel.h Features/Search/AnswerCardModel.cpp
  Features/Search/Pronouncer.h Features/Search/Pronouncer.cpp
  Features/Search/SearchPanel.h Features/Search/SearchPanel.cpp
)
list(APPEND QM_QML
  Features/Search/NotchSearchView.qml
  Features/Search/AnswerCard.qml
  Features/Search/DictionaryView.qml
  Features/Search/ConversionView.qml
  Features/Search/TranslationView.qml
  Features/Search/KeyPrompt.qml
  Features/Search/ListeningGlow.qml
  Features/Search/QuickSearchView.qml
)
