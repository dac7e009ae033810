ombrix_add_test(extraction_tests
  SOURCES
    destination_check_test.cpp
  LIBS ombrix_archive
)
