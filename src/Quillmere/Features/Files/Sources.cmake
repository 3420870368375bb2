# Files of Features/Files; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Files/ShelfItem.h
  Features/Files/FileShelf.h Features/Files/FileShelf.cpp
)
list(APPEND QM_QML
  Features/Files/FilesPage.qml
)
