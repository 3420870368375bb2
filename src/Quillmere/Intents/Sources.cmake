# Files of Intents; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Intents/Foo.h Intents/Foo.cpp)
# list(APPEND QM_QML Intents/Foo.qml)
