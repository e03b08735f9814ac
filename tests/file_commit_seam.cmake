# Whether file_commit/ makes its platform calls through its one seam
# (file_commit/file_system.h) only: outside the real table
# (file_system.cpp), any call of one of the seam's functions, or of a cousin
# it does not offer, that is not made through an object (`Files().`, `.`,
# `->`) is a call that a test standing between cannot see. So is a handle
# owned by base/unique_handle.h's UniqueHandle, which closes it itself.
#
# The seam's functions are read off its own declarations, so a call added to
# it is checked from then on.
#
# Usage: cmake -DSOURCE=<the file_commit folder> -P file_commit_seam.cmake

cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE OR NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "file_commit_seam: SOURCE is not a folder: '${SOURCE}'")
endif()

file(READ "${SOURCE}/file_system.h" seam)
string(REGEX MATCHALL "virtual[^;(]*[ *&]([A-Za-z0-9_]+)\\(" declarations "${seam}")
set(names "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*[ *&]([A-Za-z0-9_]+)\\($" "\\1" name "${declaration}")
  list(APPEND names "${name}")
endforeach()
list(LENGTH names count)
if(count LESS 30)
  message(FATAL_ERROR "file_commit_seam: read only ${count} functions off ${SOURCE}/file_system.h")
endif()
# Calls the seam does not offer but that would go round it.
list(APPEND names SetFilePointer GetFileSize NtQueryInformationFile GetProcAddress LoadLibraryW LoadLibraryA
  CreateFileA DeleteFileA MoveFileW MoveFileA MoveFileExA ReplaceFileW CopyFileW CopyFileA GetFileAttributesA
  SetFileAttributesA FindFirstFileA FindFirstFileExW FindNextFileA CreateDirectoryA RemoveDirectoryA GetTempPathA
  WritePrivateProfileStringA GetPrivateProfileStringW GetPrivateProfileSectionA GetPrivateProfileSectionNamesA
  GetPrivateProfileIntA GetPrivateProfileIntW OpenMutexW CreateHardLinkW)
list(REMOVE_DUPLICATES names)
list(JOIN names "|" alternatives)
set(call "(^|[^A-Za-z0-9_])(::)?(${alternatives})[ \t]*\\(")

file(GLOB sources "${SOURCE}/*.cpp" "${SOURCE}/*.h")
set(problems "")
foreach(source IN LISTS sources)
  get_filename_component(leaf "${source}" NAME)
  if(leaf STREQUAL "file_system.cpp")
    continue()
  endif()
  # One list element a line, empty ones too: what CMake reads into a list
  # otherwise (; [ ] \) kept out of the way until a line is shown.
  file(READ "${source}" text)
  string(REPLACE "\\" "<bs>" text "${text}")
  string(REPLACE ";" "<sc>" text "${text}")
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(escaped IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REPLACE "<sc>" ";" line "${escaped}")
    string(REPLACE "<lb>" "[" line "${line}")
    string(REPLACE "<rb>" "]" line "${line}")
    string(REPLACE "<bs>" "\\" line "${line}")
    # What a comment says is no call; the seam's own declarations neither.
    string(REGEX REPLACE "//.*" "" code "${line}")
    string(REPLACE ";" " " code "${code}")
    if(code MATCHES "^[ \t]*virtual[ \t]")
      continue()
    endif()
    string(REPLACE ";" "<sc>" shown "${line}")
    # The table's own owners are made of base/unique_handle.h's template.
    if(code MATCHES "UniqueHandle|CloseKernelHandle" OR
       (code MATCHES "base/unique_handle\\.h" AND NOT leaf STREQUAL "file_system.h"))
      list(APPEND problems "file_commit/${leaf}:${number}: a handle closed round the seam (UniqueHandle): ${shown}")
    endif()
    string(REGEX MATCHALL "${call}" found "${code}")
    foreach(match IN LISTS found)
      # Made through an object: `Files().ReadFile(`, `table.ReadFile(`, `table->ReadFile(`.
      if(match MATCHES "^[.>][A-Za-z]")
        continue()
      endif()
      string(REGEX REPLACE "^[^A-Za-z:]?(::)?([A-Za-z0-9_]+).*" "\\2" name "${match}")
      list(APPEND problems "file_commit/${leaf}:${number}: ${name} called round the seam: ${shown}")
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" text)
  string(REPLACE "<sc>" ";" text "${text}")
  message(FATAL_ERROR "file_commit_seam: platform calls not made through Files():\n${text}")
endif()
message(STATUS "file_commit_seam: ${count} functions of the seam; no call round it in ${SOURCE}")
