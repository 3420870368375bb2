# Files of Features/Search; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Search/AnswerProviders.h Features/Search/AnswerProviders.cpp
  Features/Search/QuickSearch.h Features/Search/QuickSearch.cpp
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
