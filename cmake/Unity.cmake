# Unity build: each library, program and test compiles its sources in
# batches, one compiler run a batch (CMAKE_UNITY_BUILD), so that what they
# share (headers, templates, the precompiled header's load, the empty file
# of moc's output of a target whose .moc files its sources include) is done
# once a batch instead of once a file. Included before the first target.
# Each run of the compiler still sees whole files, in the order of the
# target's sources; a file that cannot share a run (below) is compiled alone.
option(LUMIVEX_UNITY "Compile each target's sources in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD ${LUMIVEX_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
# In a batch every file is an included one, and GCC refuses there a class
# that holds a type of the file's own anonymous namespace
# (-Wsubobject-linkage): harmless in a file of which one copy is compiled,
# as every file of a batch is.
if(LUMIVEX_UNITY)
  add_compile_options(-Wno-subobject-linkage)
endif()

# Files that are compiled alone, each with why, called after every target
# exists: they define names at file scope that another file of their target
# defines too, they rely on setjmp around a C library's calls, or a class of
# theirs holds types of their anonymous namespace (GCC's subobject-linkage
# warning, given for a file that is included).
function(lumivex_unity_exclusions)
  if(NOT LUMIVEX_UNITY)
    return()
  endif()
  foreach(file
      picture/JpegRowReader.cpp  # setjmp/longjmp around libjpeg; Guarded, ReadRow as in PngRowReader
      picture/PngRowReader.cpp   # setjmp/longjmp around libpng
      scene/ZoomedDrawing.cpp    # Inside, SubPixelScale as in SceneDrawing
      encode/AudioTrack.cpp      # IoBufferSize as in AvEncoder; AudioTrack::State holds types of its
                                 # file's anonymous namespace, which GCC refuses in an included file
      )
    get_filename_component(folder ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${folder}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
