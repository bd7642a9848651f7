# The folders of src/platform, lowest first, and which of them each one's files may include from:
# the folders below it. One place for both the libraries (src/CMakeLists.txt links each folder's
# library to the libraries of these folders) and the check that refuses an upward include
# (cmake/CheckPlatformLayers.cmake). A folder inside another (player/wire) is a folder of its own:
# a file belongs to the deepest folder named here that holds it. net, DBHelper and utils stand
# between the watch and the widgets (src/CMakeLists.txt).
set(QIYU_PLATFORM_FOLDERS core watch player/wire widgets desktop controllers pageengine player video)
set(QIYU_PLATFORM_BELOW_core)
set(QIYU_PLATFORM_BELOW_watch core)
# What the app and the video process say to each other: plain C++, no toolkit.
set(QIYU_PLATFORM_BELOW_player/wire)
set(QIYU_PLATFORM_BELOW_widgets core watch)
set(QIYU_PLATFORM_BELOW_desktop core watch widgets)
set(QIYU_PLATFORM_BELOW_controllers core watch widgets desktop)
set(QIYU_PLATFORM_BELOW_pageengine core watch widgets desktop)
set(QIYU_PLATFORM_BELOW_player core watch player/wire widgets desktop)
# The sealed video process takes only the player's wire and the watch's thread words (constants
# of a header): none of the rest of the player, no toolkit.
set(QIYU_PLATFORM_BELOW_video watch player/wire)
