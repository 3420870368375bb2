# The rooms of the code, lowest first; a file includes only its own room and the rooms below
# it (docs/architecture.md). Settings and Dev stand side by side and include neither each
# other; a feature includes no other feature. Checked when CMake configures, which it does
# again whenever a checked file changes, so an include that goes up stops the build.
set(QUILLMERE_ROOM_RANKS
  NotchCore=0 Platform=1 Base=2 Design=3 Features=4 Notch=5 Settings=6 Dev=6 Shell=7)

# The room of a path relative to src/Quillmere, src or tests ("Features/Agents/AgentStore.h"
# is the room "Features/Agents" of rank 4); empty when the path names no room.
function(_quillmere_room path out_room out_rank)
  set(${out_room} "" PARENT_SCOPE)
  set(${out_rank} "" PARENT_SCOPE)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts count)
  if(count LESS 2)
    return()
  endif()
  list(GET parts 0 first)
  foreach(entry ${QUILLMERE_ROOM_RANKS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 rank)
    if(first STREQUAL name)
      set(room "${first}")
      if(first STREQUAL "Features" AND count GREATER 2)
        list(GET parts 1 feature)
        set(room "Features/${feature}")
      endif()
      set(${out_room} "${room}" PARENT_SCOPE)
      set(${out_rank} "${rank}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Checks every source and header under `dir` (whose subfolders are rooms) and stops with
# every include that goes up. `what` names the tree in the message ("src", "tests").
# In tests/ a folder holds the tests of its room, so a test of room R includes only R and
# the rooms below, from src/ ("Notch/NotchState.h") or from another test folder by a
# relative path ("../Notch/SurfaceFixture.h"). tests/TestSupport is no room: its fakes and
# harnesses serve every folder, so any test may include them and they are not checked.
function(quillmere_check_room_order dir what)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(problems "")
  foreach(file ${files})
    file(RELATIVE_PATH relative "${dir}" "${file}")
    _quillmere_room("${relative}" room rank)
    if(room STREQUAL "")
      continue()
    endif()
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(file_dir "${file}" DIRECTORY)
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      set(target "${included}")
      if(included MATCHES "^\\.\\.?/")
        # A relative include names a file of this tree: its room is where it lies.
        get_filename_component(absolute "${included}" ABSOLUTE BASE_DIR "${file_dir}")
        file(RELATIVE_PATH target "${dir}" "${absolute}")
      endif()
      _quillmere_room("${target}" their_room their_rank)
      if(their_room STREQUAL "" OR their_room STREQUAL room)
        continue()
      endif()
      set(up FALSE)
      if(their_rank GREATER rank)
        set(up TRUE)
      elseif(their_rank EQUAL rank)
        # Side by side (two features, or Settings and Dev): neither reaches the other.
        set(up TRUE)
      endif()
      if(up)
        string(APPEND problems "\n  ${what}/${relative} (${room}) includes \"${included}\" (${their_room})")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Includes that go up the rooms (order: NotchCore < Platform < Base < Design < "
      "Features < Notch < Settings, Dev < Shell; see docs/architecture.md):${problems}")
  endif()
endfunction()
