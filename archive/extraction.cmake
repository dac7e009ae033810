target_sources(ombrix_archive PRIVATE
  destination_check.cpp
)
