# Files of Intents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Intents/IntentBridge.h
  Intents/QuillmereShortcuts.h
)
