# Files of Features/Files; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Files/ShelfItem.h
  Features/Files/FileShelf.h Features/Files/FileShelf.cpp
  Features/Files/FilePicture.h Features/Files/FilePicture.cpp
  Features/Files/ShelfModel.h Features/Files/ShelfModel.cpp
)
list(APPEND QM_QML
  Features/Files/FilesPage.qml
  Features/Files/HostedFilesPage.qml
  Features/Files/DashedBorder.qml
)
