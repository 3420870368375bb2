# Files of Features/Agents; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Agents/Foo.h Features/Agents/Foo.cpp)
# list(APPEND QM_QML Features/Agents/Foo.qml)
