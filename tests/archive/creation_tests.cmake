ombrix_add_test(creation_tests
  SOURCES
    creation_fixtures.cpp
    creation_zip_test.cpp
    creation_tar_test.cpp
    creation_failure_test.cpp
    creation_engine_test.cpp
  LIBS ombrix_archive
  LABELS archive
)
