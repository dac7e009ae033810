// Encrypted archives of every kind: listing, testing and extracting with no password, a wrong
// one and the right one. The window and the command line ask again on the kinds checked here.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "archive/formats.h"
#include "archive/jobs.h"
#include "base/failure.h"
#include "engine/discovery.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string right = "SECRET";
const std::string wrong = "guess";

// How a call ended: "ok", "needs a password", "wrong password", or the failure's text.
std::string outcome_of(const std::function<void()>& run) {
  try {
    run();
    return "ok";
  } catch (const Failure& failure) {
    switch (failure.kind()) {
      case Failure::Kind::password_needed:
        return "needs a password";
      case Failure::Kind::wrong_password:
        return "wrong password";
      default:
        return failure.what();
    }
  }
}

// Traditional ZIP encryption checks a password by one byte, so one wrong password in 256 passes
// that check: the archive is made again until "guess" is told apart by it, as nearly all are.
void make_zipcrypto(const std::string& folder) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    fs::remove(folder + "/zipcrypto.zip");
    run_7z({"a", "-tzip", "-mem=ZipCrypto", "-p" + right, "zipcrypto.zip", "secret.txt"}, folder);
    int error = 0;
    zip_t* archive = zip_open((folder + "/zipcrypto.zip").c_str(), ZIP_RDONLY, &error);
    zip_file_t* file = zip_fopen_index_encrypted(archive, 0, 0, wrong.c_str());
    const bool told_apart = file == nullptr;
    if (file != nullptr) zip_fclose(file);
    zip_discard(archive);
    if (told_apart) return;
  }
  FAIL() << "no archive told the wrong password apart";
}

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!find_7zip()) GTEST_SKIP() << "7-Zip is not installed";
    std::ofstream(fs::path(dir / "secret.txt")) << "for your eyes only";
    make_zipcrypto(dir.path().string());
    run_7z({"a", "-tzip", "-mem=AES256", "-p" + right, "aes.zip", "secret.txt"}, dir.path().string());
    run_7z({"a", "-t7z", "-p" + right, "readable-names.7z", "secret.txt"}, dir.path().string());
    run_7z({"a", "-t7z", "-p" + right, "-mhe=on", "hidden-names.7z", "secret.txt"}, dir.path().string());
    fs::remove(dir / "secret.txt");
  }

  TempDir dir;
};

TEST_F(PasswordTest, EveryKindAsksForItsPasswordAndTellsAWrongOne) {
  struct Case {
    const char* archive;
    bool names_encrypted;
  };
  const std::vector<Case> archives = {{"zipcrypto.zip", false},
                                      {"aes.zip", false},
                                      {"readable-names.7z", false},
                                      {"hidden-names.7z", true}};
  struct Given {
    Password password;
    const char* expected;  // for the test and the extraction; the listing too when names are hidden
  };
  const std::vector<Given> givens = {
      {std::nullopt, "needs a password"}, {wrong, "wrong password"}, {right, "ok"}};
  for (const Case& c : archives) {
    const std::string archive = dir / c.archive;
    for (const Given& given : givens) {
      const std::string what = std::string(c.archive) + " with " + given.password.value_or("none");
      std::vector<MemberRow> rows;
      EXPECT_EQ(outcome_of([&] { rows = list_archive(archive, given.password); }),
                c.names_encrypted ? given.expected : "ok")
          << what;
      if (!c.names_encrypted || given.password == right) {
        ASSERT_EQ(rows.size(), 1u) << what;
        EXPECT_EQ(rows[0].name, "secret.txt") << what;
      }

      EXPECT_EQ(outcome_of([&] { jobs::test_archive(archive, given.password); }), given.expected)
          << what;

      const std::string dest = dir / "out";
      fs::remove_all(dest);
      EXPECT_EQ(outcome_of([&] { jobs::extract({archive, dest, std::nullopt, given.password}); }),
                given.expected)
          << what;
      // Nothing is left behind by a password that did not open the archive.
      const std::map<std::string, std::string> extracted =
          given.password == right
              ? std::map<std::string, std::string>{{"secret.txt", "file: for your eyes only"}}
              : std::map<std::string, std::string>{};
      EXPECT_EQ(tree_of(dest), extracted) << what;
    }
  }
}

}  // namespace
}  // namespace ombrix::testing
