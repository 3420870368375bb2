# Files of Features/Calendar; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Calendar/Foo.h Features/Calendar/Foo.cpp)
# list(APPEND QM_QML Features/Calendar/Foo.qml)
