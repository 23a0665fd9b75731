# nimbo_proto_library(<target> ROOT <dir> PROTOS <relative paths> [GRPC <relative paths>]
#                     [IMPORT_DIRS <dirs>])
# Generates C++ (and gRPC stubs for GRPC files) into the build tree; the descriptors of each
# file are registered on first use, not at start-up (DeferDescriptors.cmake). IMPORT_DIRS are
# further import roots, for files that import protos of another library (which the target then
# links).
function(nimbo_proto_library target)
  cmake_parse_arguments(P "" "ROOT" "PROTOS;GRPC;IMPORT_DIRS" ${ARGN})
  set(gen_dir ${CMAKE_BINARY_DIR}/gen)
  file(MAKE_DIRECTORY ${gen_dir})
  set(srcs)
  set(imports -I${P_ROOT})
  foreach(dir IN LISTS P_IMPORT_DIRS)
    list(APPEND imports -I${dir})
  endforeach()
  foreach(rel IN LISTS P_PROTOS)
    string(REGEX REPLACE "\\.proto$" "" base ${rel})
    set(outs ${gen_dir}/${base}.pb.cc ${gen_dir}/${base}.pb.h)
    set(args --cpp_out=${gen_dir})
    if(rel IN_LIST P_GRPC)
      list(APPEND outs ${gen_dir}/${base}.grpc.pb.cc ${gen_dir}/${base}.grpc.pb.h)
      list(APPEND args --grpc_out=${gen_dir} --plugin=protoc-gen-grpc=${GRPC_CPP_PLUGIN})
    endif()
    add_custom_command(OUTPUT ${outs}
      COMMAND ${PROTOC} ${imports} -I/usr/include ${args} ${P_ROOT}/${rel}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${gen_dir}/${base}.pb.cc
              -P ${PROJECT_SOURCE_DIR}/cmake/DeferDescriptors.cmake
      DEPENDS ${P_ROOT}/${rel} ${PROTOC} ${PROJECT_SOURCE_DIR}/cmake/DeferDescriptors.cmake
      COMMENT "protoc ${rel}" VERBATIM)
    list(APPEND srcs ${outs})
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} SYSTEM PUBLIC ${gen_dir})
  target_link_libraries(${target} PUBLIC nimbo_deps)
endfunction()
