# Each library gets an include root of its own that holds only the folders
# its layer may use (links to the source folders, made at configure time).
# An #include of any other folder of ours, a host's or a system's header in
# the core for one, then fails to compile.
function(lumo_layer_includes target)
  set(root "${PROJECT_BINARY_DIR}/include-roots/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "${target}: no folder ${folder}")
    endif()
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# The folders of each layer, from the bottom up.
set(LUMO_INTERFACES platform)
set(LUMO_CORE platform settings device update words app)
