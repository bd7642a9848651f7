# Refuses an include from a platform folder above (or beside) the including file's own:
#   cmake -DSOURCE_DIR=<checkout> -P cmake/CheckPlatformLayers.cmake
# SOURCE_DIR is the tree to check (its src/platform); LAYERS, the folders' order, is
# cmake/PlatformLayers.cmake unless given. Every refused include is named by file, line and the
# two folders; any makes the script fail. A directive continued over lines (a line ending in a
# backslash, blanks after it allowed) is read whole and named by its first line.
# Also refused, each named by file (and line):
# - a file under src/platform in none of the order's folders, and an include of platform/<x>/...
#   where <x> is none of them;
# - an include whose path is relative ("./x.h", "../desktop/x.h"), absolute, or holds an empty,
#   "." or ".." part ("platform//desktop/x.h"): the check judges a path only as written from src,
#   so such a path is to be written as platform/<folder>/<file>. "Foo.h" (the file's own folder)
#   stays allowed.
# The check reads no comment and no #if: an include in a block comment or under #if 0 is judged
# as any other.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckPlatformLayers: SOURCE_DIR is not set")
endif()
if(NOT LAYERS)
  set(LAYERS ${CMAKE_CURRENT_LIST_DIR}/PlatformLayers.cmake)
endif()
include(${LAYERS})

# The deepest folder of the order that holds `path` (relative to src/platform); empty for none.
function(platform_folder_of out path)
  set(best "")
  foreach(folder ${QIYU_PLATFORM_FOLDERS})
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(path MATCHES "^${folder}/" AND length GREATER best_length)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Why a file of `folder` may not include `path` (as written between the quotes or brackets); empty
# if it may. It may include from its own folder's or a folder below, and anything not in
# src/platform, which is not the check's to judge.
function(platform_include_refusal out folder path)
  set(why "")
  if(path MATCHES "(^|/)(\\.|\\.\\.)?(/|$)" AND NOT path STREQUAL "")
    set(why "includes \"${path}\": write the include as platform/<folder>/<file>")
  elseif(path MATCHES "^platform/(.*)$")
    set(included "${CMAKE_MATCH_1}")
    platform_folder_of(to "${included}")
    if(to STREQUAL "")
      set(why "includes ${path}, which is in no folder of cmake/PlatformLayers.cmake")
    elseif(NOT to STREQUAL folder AND NOT to IN_LIST QIYU_PLATFORM_BELOW_${folder})
      set(why "includes from platform/${to}, which is not below platform/${folder}")
    endif()
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

set(include_regex "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\"<>]*)[\">]")
set(refused 0)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src/platform
     ${SOURCE_DIR}/src/platform/*.cpp ${SOURCE_DIR}/src/platform/*.h)
foreach(relative ${files})
  platform_folder_of(folder "${relative}")
  if(folder STREQUAL "")
    message(NOTICE "src/platform/${relative}: not in any folder of cmake/PlatformLayers.cmake")
    math(EXPR refused "${refused} + 1")
    continue()
  endif()
  set(path ${SOURCE_DIR}/src/platform/${relative})
  file(READ ${path} text)
  # A backslash stands for itself here, not for an escape of the list below.
  string(REPLACE "\\" "<backslash>" text "${text}")
  # Most files hold no continued line and include only what they may: let those go at once. A
  # match stays on its line, so none hides a directive after it.
  if(NOT text MATCHES "<backslash>[ \t\r]*\n")
    string(REGEX MATCHALL "#[ \t]*include[ \t]*[\"<][^\"<>\n]*[\">]" found "${text}")
    set(suspect FALSE)
    foreach(directive IN LISTS found)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\"<>\n]*).$" "\\1" included "${directive}")
      platform_include_refusal(why ${folder} "${included}")
      if(NOT why STREQUAL "")
        set(suspect TRUE)
        break()
      endif()
    endforeach()
    if(NOT suspect)
      continue()
    endif()
  endif()
  # One list element per line (a list would split a line at ";" and group it at "[").
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  set(pending "")
  set(first 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(pending STREQUAL "")
      set(first ${number})
    endif()
    if(line MATCHES "<backslash>[ \t\r]*$")
      string(REGEX REPLACE "<backslash>[ \t\r]*$" "" line "${line}")
      string(APPEND pending "${line}")
      continue()
    endif()
    set(whole "${pending}${line}")
    set(pending "")
    if(whole MATCHES "${include_regex}")
      platform_include_refusal(why ${folder} "${CMAKE_MATCH_1}")
      if(NOT why STREQUAL "")
        message(NOTICE "src/platform/${relative}:${first}: ${why}")
        math(EXPR refused "${refused} + 1")
      endif()
    endif()
  endforeach()
endforeach()
if(refused GREATER 0)
  message(FATAL_ERROR "platform layers: ${refused} include(s) or file(s) refused "
                      "(the order: cmake/PlatformLayers.cmake)")
endif()
