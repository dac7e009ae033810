/* Proves the cached Windows libraries: uses libzip, libarchive, zlib, Tcl and Tk once each, in the
 * current folder, and exits 0 only when every check passed.
 *
 *   smoke.exe          everything, Tk included (needs a display: Xvfb under Wine)
 *   smoke.exe --no-tk  everything but Tk
 */
#include <archive.h>
#include <archive_entry.h>
#include <stdio.h>
#include <string.h>
#include <tcl.h>
#include <tk.h>
#include <zip.h>
#include <zlib.h>

static const char text[] = "Ombrix smoke test: the quick brown fox jumps over the lazy dog.\n";
static const char password[] = "s3cret-Pa55";
/* "grüße" in UTF-8: names go through libarchive's _utf8 setters, as the program's do. */
static const char tar_name[] =
    "smoke/gr\xc3\xbc\xc3\x9f"
    "e.txt";

static int checks, failures;

/* Counts every call and prints the result at once, flushing so the lines already printed survive a
   later crash; the detail follows ": " only when it is non-null and non-empty, so check(1, "x",
   "") prints "ok   x". */
static void check(int ok, const char *what, const char *detail) {
  checks++;
  if (!ok) failures++;
  printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail && *detail ? ": " : "",
         detail ? detail : "");
  fflush(stdout);
}

/* Compresses at level 9 and inflates again; packed_len and unpacked_len go in as buffer capacities
   and come back as the actual lengths, and the check passes only when both calls return Z_OK and
   the output matches the input in length and bytes. */
static void check_zlib(void) {
  unsigned char packed[256], unpacked[256];
  uLongf packed_len = sizeof packed, unpacked_len = sizeof unpacked;
  /* sizeof text includes the terminating NUL, so that byte is carried and compared too; the
     256-byte buffers here and in read_entry and archive_read_first need the text to stay shorter
     than that. */
  int ok = compress2(packed, &packed_len, (const Bytef *)text, sizeof text, 9) == Z_OK &&
           uncompress(unpacked, &unpacked_len, packed, packed_len) == Z_OK &&
           unpacked_len == sizeof text && memcmp(unpacked, text, sizeof text) == 0;
  check(ok, "zlib round trip", zlibVersion());
}

/* Adds TEXT as NAME, compressed with METHOD and, when ENCRYPT, AES-256 encrypted. */
static int add_entry(zip_t *za, const char *name, zip_int32_t method, int encrypt) {
  /* A freep of 0 keeps libzip from freeing the static text; when zip_file_add fails, the source
     was not taken over, so it is freed here before returning 0. */
  zip_source_t *src = zip_source_buffer(za, text, sizeof text, 0);
  zip_int64_t index = src ? zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0) {
    zip_source_free(src);
    return 0;
  }
  /* A failed step returns 0 and leaves the entry in the archive; check_libzip then discards the
     whole archive rather than closing it. */
  if (zip_set_file_compression(za, (zip_uint64_t)index, method, 0) != 0) return 0;
  return !encrypt ||
         zip_file_set_encryption(za, (zip_uint64_t)index, ZIP_EM_AES_256, password) == 0;
}

/* Reads NAME with PASS and compares it with TEXT; returns the libzip error code, 0 when equal. */
static int read_entry(zip_t *za, const char *name, const char *pass) {
  char buffer[256];
  zip_int64_t index = zip_name_locate(za, name, 0);
  zip_file_t *file = index < 0 ? NULL : zip_fopen_index_encrypted(za, (zip_uint64_t)index, 0, pass);
  if (!file) return index < 0 ? ZIP_ER_NOENT : zip_error_code_zip(zip_get_error(za));
  zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
  int error = n < 0 ? zip_error_code_zip(zip_file_get_error(file)) : 0;
  zip_fclose(file);
  if (error) return error;
  return (size_t)n == sizeof text && memcmp(buffer, text, sizeof text) == 0 ? 0 : ZIP_ER_INCONS;
}

static void check_libzip(void) {
  const char *path = "smoke.zip";
  int error = 0;
  check(zip_encryption_method_supported(ZIP_EM_AES_256, 1), "libzip AES-256 supported",
        zip_libzip_version());

  /* ZIP_TRUNCATE starts from an empty archive even when smoke.zip already exists in the current
     folder. */
  zip_t *za = zip_open(path, ZIP_CREATE | ZIP_TRUNCATE, &error);
  /* The && chain stops at the first entry that cannot be added, and ok is also 0 when the open
     itself failed. */
  int ok = za && add_entry(za, "aes.txt", ZIP_CM_DEFLATE, 1) &&
           add_entry(za, "bzip2.txt", ZIP_CM_BZIP2, 0) && add_entry(za, "xz.txt", ZIP_CM_XZ, 0);
  /* After a failed add nothing is written. When zip_close fails, the message is taken from za
     before zip_discard frees it, and the read checks are skipped. */
  if (za && !ok)
    zip_discard(za);
  else if (za && zip_close(za) != 0) {
    check(0, "libzip writes", zip_strerror(za));
    zip_discard(za);
    return;
  }
  check(ok, "libzip writes an AES-256, a bzip2 and an xz entry", NULL);

  /* ZIP_CHECKCONS makes the open verify the archive's consistency, so a writer that produced a bad
     directory fails here instead of at a later read. */
  za = zip_open(path, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  check(za != NULL, "libzip opens the archive again", NULL);
  if (!za) return;
  zip_stat_t st;
  /* encryption_method is compared only when st.valid says it was filled in. */
  check(zip_stat(za, "aes.txt", 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
            st.encryption_method == ZIP_EM_AES_256,
        "the entry is AES-256 encrypted", NULL);
  check(read_entry(za, "aes.txt", password) == 0, "libzip decrypts with the password", NULL);
  /* Only the specific wrong-password code passes, so a wrong password that fails in some other way
     still counts as a failure. */
  check(read_entry(za, "aes.txt", "wrong") == ZIP_ER_WRONGPASSWD, "libzip refuses a wrong password",
        NULL);
  check(read_entry(za, "bzip2.txt", NULL) == 0, "libzip reads bzip2", NULL);
  check(read_entry(za, "xz.txt", NULL) == 0, "libzip reads xz", NULL);
  zip_close(za);
}

/* Reads the first entry of PATH (with PASS, if any) and checks its name, data and filter. */
static int archive_read_first(const char *path, const char *name, int filter, const char *pass,
                              char *why, size_t why_size) {
  char buffer[256];
  struct archive_entry *entry;
  struct archive *a = archive_read_new();
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  if (pass) archive_read_add_passphrase(a, pass);
  int ok = archive_read_open_filename(a, path, 10240) == ARCHIVE_OK &&
           archive_read_next_header(a, &entry) == ARCHIVE_OK;
  if (ok) {
    const char *got = archive_entry_pathname_utf8(entry);
    la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    ok = got && strcmp(got, name) == 0 && n == (la_ssize_t)sizeof text &&
         memcmp(buffer, text, sizeof text) == 0 && archive_filter_code(a, 0) == filter;
  }
  /* With no error string from libarchive, a mismatch is reported as "content differs". */
  snprintf(why, why_size, "%s",
           ok                        ? ""
           : archive_error_string(a) ? archive_error_string(a)
                                     : "content differs");
  archive_read_free(a);
  return ok;
}

/* Each row writes one pax-restricted TAR holding tar_name through a single filter and reads it
   back, expecting that filter's code; the read-back runs only when the write succeeded. */
static void check_libarchive(void) {
  static const struct {
    const char *file;
    int (*add_filter)(struct archive *);
    int code;
  } filters[] = {
      {"smoke.tar.gz", archive_write_add_filter_gzip, ARCHIVE_FILTER_GZIP},
      {"smoke.tar.bz2", archive_write_add_filter_bzip2, ARCHIVE_FILTER_BZIP2},
      {"smoke.tar.xz", archive_write_add_filter_xz, ARCHIVE_FILTER_XZ},
      {"smoke.tar.zst", archive_write_add_filter_zstd, ARCHIVE_FILTER_ZSTD},
  };
  char why[256], what[96];
  printf("     %s\n", archive_version_details());
  for (size_t i = 0; i < sizeof filters / sizeof filters[0]; i++) {
    struct archive *a = archive_write_new();
    struct archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, tar_name);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, sizeof text);
    /* Filter and format must be set before the open and the header written before the data;
       archive_write_close flushes the compressed trailer, so a failure there also counts. */
    int ok = filters[i].add_filter(a) == ARCHIVE_OK &&
             archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
             archive_write_open_filename(a, filters[i].file) == ARCHIVE_OK &&
             archive_write_header(a, entry) == ARCHIVE_OK &&
             archive_write_data(a, text, sizeof text) == (la_ssize_t)sizeof text &&
             archive_write_close(a) == ARCHIVE_OK;
    /* The error string belongs to the archive object, so it is copied before archive_write_free. */
    snprintf(why, sizeof why, "%s",
             ok                        ? ""
             : archive_error_string(a) ? archive_error_string(a)
                                       : "?");
    archive_entry_free(entry);
    archive_write_free(a);
    snprintf(what, sizeof what, "libarchive writes %s", filters[i].file);
    check(ok, what, why);
    snprintf(what, sizeof what, "libarchive reads %s back", filters[i].file);
    check(
        ok && archive_read_first(filters[i].file, tar_name, filters[i].code, NULL, why, sizeof why),
        what, why);
  }
  /* libarchive decrypts libzip's AES entry through CNG too. */
  check(archive_read_first("smoke.zip", "aes.txt", ARCHIVE_FILTER_NONE, password, why, sizeof why),
        "libarchive decrypts the AES-256 ZIP entry", why);
}

/* Returns the result of evaluating SCRIPT, or NULL (after a failed check) when it raised an error.
 */
static const char *eval(Tcl_Interp *interp, const char *script) {
  /* The returned string belongs to the interpreter and is valid only until its next evaluation, so
     callers use it before evaluating again; on an error, the script itself becomes the check's
     name. */
  if (Tcl_Eval(interp, script) == TCL_OK) return Tcl_GetStringResult(interp);
  check(0, script, Tcl_GetStringResult(interp));
  return NULL;
}

static void check_tcl_tk(const char *argv0, int with_tk) {
  /* Called before the interpreter is created so that Tcl_Init can look for its library relative to
     the executable. */
  Tcl_FindExecutable(argv0);
  Tcl_Interp *interp = Tcl_CreateInterp();
  int code = Tcl_Init(interp);
  check(code == TCL_OK, "Tcl_Init", Tcl_GetStringResult(interp));
  const char *result = eval(interp, "expr {6*7}");
  check(result && strcmp(result, "42") == 0, "Tcl evaluates expr {6*7}", result);
  result = eval(interp, "format {Tcl %s, library %s} [info patchlevel] [info library]");
  check(result != NULL, "Tcl finds its library", result);
  if (with_tk) {
    /* Tk_Init needs a display, which is why --no-tk skips this whole block. */
    code = Tk_Init(interp);
    check(code == TCL_OK, "Tk_Init", Tcl_GetStringResult(interp));
    result = eval(interp,
                  "wm title . {Ombrix smoke}; update; format {Tk %s, library %s} [package provide "
                  "Tk] $tk_library");
    check(result != NULL, "Tk shows its main window", result);
    /* winfo ismapped answers "1" only after pack has placed the button and update has processed
       the pending events. */
    result = eval(interp, "ttk::button .b -text OK; pack .b; update; winfo ismapped .b");
    check(result && strcmp(result, "1") == 0, "Tk maps a ttk button", result);
    /* The main window is destroyed before Tcl_DeleteInterp. */
    check(eval(interp, "destroy .") != NULL, "Tk destroys its main window", NULL);
  }
  Tcl_DeleteInterp(interp);
}

int main(int argc, char **argv) {
  /* Only an exact "--no-tk" in the first position turns Tk off; any other argument is ignored. */
  int with_tk = !(argc > 1 && strcmp(argv[1], "--no-tk") == 0);
  check_zlib();
  check_libzip();
  /* Must come after check_libzip, whose smoke.zip it decrypts. */
  check_libarchive();
  check_tcl_tk(argv[0], with_tk);
  /* The exit status is 1 as soon as any single check failed. */
  if (failures) {
    printf("smoke: %d of %d checks failed\n", failures, checks);
    return 1;
  }
  printf("smoke: all %d checks passed\n", checks);
  return 0;
}
