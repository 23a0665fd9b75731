# cmake -DSOURCE=<file.pb.cc> -P DeferDescriptors.cmake
# Takes out the static initialiser with which protoc's C++ code registers the file's descriptors
# in the generated pool at start-up: registering parses the whole embedded file, which a command
# that never uses the file would pay for. protobuf registers the file (and the files it
# imports) itself the first time a message of it needs its descriptor or reflection.
# Leans on the shape of protoc 3.21's output: fails the build when the line is not there once.
file(READ "${SOURCE}" code)
set(runner_regex "\nPROTOBUF_ATTRIBUTE_INIT_PRIORITY2 static ::_pbi::AddDescriptorsRunner [^\n]*;\n")
# (Counted by a part of the line without ";", which would split the list of matches.)
string(REGEX MATCHALL "static ::_pbi::AddDescriptorsRunner " runners "${code}")
list(LENGTH runners count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${SOURCE}: expected one AddDescriptorsRunner line from protoc, found "
                      "${count}; see cmake/DeferDescriptors.cmake")
endif()
string(REGEX REPLACE "${runner_regex}" "\n// Registered on first use (cmake/DeferDescriptors.cmake).\n"
       code "${code}")
file(WRITE "${SOURCE}" "${code}")
