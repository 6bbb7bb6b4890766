# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE FileNameCodec.cpp FileSystem.cpp FileFailure.cpp FileMove.cpp EntryGeneration.cpp FolderHandle.cpp FolderHandle_EntryTimes.cpp FolderHandle_Named.cpp KnownFolders.cpp NameClaims.cpp Trash.cpp)
# The order every folder listing gives its entries in.
target_sources(base PRIVATE ListingOrder.cpp)
# Drives, special folders and the sub-folder probe of the directory tree.
target_sources(base PRIVATE FolderProbe.cpp MountedVolumes.cpp SpecialFolders.cpp)
target_link_libraries(base PUBLIC Qt6::Core)
# Whole-file reads, link copies, and the file manager's ShowItems over D-Bus.
target_sources(base PRIVATE FileContent.cpp FileManager.cpp RandomAccessFile.cpp)
# The user's desktop entries and default applications.
target_sources(base PRIVATE DesktopEntry.cpp)
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(base PRIVATE Qt6::DBus)
