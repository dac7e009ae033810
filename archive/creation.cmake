# Creation of archives: the ZIP and TAR.GZ writers, the runs of the engines that write 7Z and
# RAR, and the creation jobs.
target_sources(ombrix_archive PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/folder_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gzip_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tar_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_creation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/creation_jobs.cpp
)
