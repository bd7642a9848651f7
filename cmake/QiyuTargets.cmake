# Precompiled headers are named by include path, not by absolute path, so that the generated
# header and with it the compiler cache's key are the same in every checkout: a build in a fresh
# clone then takes the precompiled header and every object that uses it from the cache.
#
# Each header is precompiled once, by the first target that names it; the others take that one
# (REUSE_FROM). A precompiled header of the tests' is near 200 MB: one per test program cost a
# build several gigabytes of disk and a compile of each. What may differ between the targets that
# share one is only what the header does not read: definitions of the target's own and the
# include paths of modules it does not include. A header's users therefore share their
# optimisation (the tests' header only test programs, built without it; the others only the
# layers and programs built with the build type's), since glibc's headers read __OPTIMIZE__.
function(qiyu_pch target header)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
  get_property(owner GLOBAL PROPERTY QIYU_PCH_OWNER_${header})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE "$<BUILD_INTERFACE:${header}>")
    set_property(GLOBAL PROPERTY QIYU_PCH_OWNER_${header} ${target})
  endif()
endfunction()

# One static library per source folder. Sources are picked up by glob so that adding a class
# pair needs no edit here; CONFIGURE_DEPENDS re-globs on every build.
function(qiyu_layer name dir)
  cmake_parse_arguments(L "" "PCH" "DEPS;EXCLUDE" ${ARGN})
  if(NOT L_PCH)
    set(L_PCH pch.h)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  foreach(excluded ${L_EXCLUDE}) # a file, or a folder with everything in it
    set(kept)
    foreach(src ${srcs})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/${dir} ${src})
      string(FIND "${relative}/" "${excluded}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${src})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  qiyu_pch(${name} ${L_PCH})
endfunction()

# A test program from one or more folders of tests/, registered test by test with ctest. Test
# code is compiled without optimisation: it is glue around the code under test (which keeps the
# build type's optimisation), and optimising thousands of assertion macros is most of its cost.
function(qiyu_test_program name)
  cmake_parse_arguments(T "" "" "DIRS;FILES;DEPS;EXCLUDE;DISCOVER_FILTER;LABELS" ${ARGN})
  # FILES: single test files (below the checkout), beside the folders' own.
  list(TRANSFORM T_FILES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  foreach(dir ${T_DIRS})
    file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    # A folder's programs/ holds small programs of its own (with their own main) that its tests
    # start; tests/CMakeLists.txt builds them.
    list(FILTER dir_srcs EXCLUDE REGEX "/programs/")
    # A subfolder that is a program of its own (matched below the folder, whatever the checkout's
    # own path holds).
    foreach(excluded ${T_EXCLUDE})
      list(FILTER dir_srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/${excluded}/")
    endforeach()
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # The stand-in server's operation files are reached only through their static registrars, so
  # its objects are linked into each test program directly rather than picked from an archive.
  target_link_libraries(${name} PRIVATE qiyu_test_support qiyu_demo_server ${T_DEPS})
  # In a unity batch GCC takes a later file's fixtures in the anonymous namespace for a header's.
  target_compile_options(${name} PRIVATE -O0 $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  qiyu_pch(${name} pch_test.h)
  include(GoogleTest)
  if(T_DISCOVER_FILTER)
    set(filter TEST_FILTER ${T_DISCOVER_FILTER})
  endif()
  if(T_LABELS)
    set(labels LABELS ${T_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;QT_QUICK_BACKEND=software"
               TIMEOUT 120 ${labels})
endfunction()

# A test program per folder.
function(qiyu_test_folder name dir)
  qiyu_test_program(${name} DIRS ${dir} ${ARGN})
endfunction()
