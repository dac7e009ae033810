# The Debian package, built by scripts/package (cpack -G DEB). The Windows installer is not made
# here: packaging/windows/ombrix.nsi packs dist/windows, which the cross-build lays out itself.
set(CPACK_PACKAGE_NAME ombrix)
set(CPACK_PACKAGE_VENDOR "Ombrix")
set(CPACK_PACKAGE_CONTACT "Ombrix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop archive utility")
set(CPACK_PACKAGE_DESCRIPTION
    "Ombrix opens an archive and lists its members, extracts all or chosen members after\n\
checking that nothing can land outside the chosen folder, creates ZIP and TAR.GZ archives,\n\
and 7Z and RAR archives through an installed 7-Zip, and tests archives for damage.\n\
Its entries in the context menus of Dolphin, Nemo, Caja and PCManFM extract an\n\
archive or compress a folder to ZIP. ombrix-cli runs the same jobs without a window.")
set(CPACK_STRIP_FILES ON)
# Without this the package's folders come out group-writable under a umask of 002.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # ombrix_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library packages come from dpkg-shlibdeps, from what the programs actually link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# 7Z, RAR and the rest go through 7-Zip; without it Ombrix still reads ZIP and TAR itself.
# tkdnd lets archives be dropped on the window; xdg-utils shows an extracted folder.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "7zip | p7zip-full, tkdnd, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
