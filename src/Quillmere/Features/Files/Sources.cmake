# Files of Features/Files; paths are relative to src/Quillmere.
# list(APPEND QM_SOURCES Features/Files/Foo.h Features/Files/Foo.cpp)
# list(APPEND QM_QML Features/Files/Foo.qml)
