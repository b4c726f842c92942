# The Debian package, made by CPack from this project: `cpack -G DEB` in a build folder.
# It holds the program, the desktop files, the compressed manual page and the Debian
# changelog; its dependencies are what dpkg-shlibdeps finds the program linked against.

set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "The Quillet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for C and C++ source files as a tree of blocks")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillet is a desktop editor for C and C++ source files that shows a file as a
tree of blocks instead of flat text. Every statement, comment, directive and
blank line is a block, and every braced body becomes the sub-blocks of the
block that holds its header. Blocks fold and unfold with the mouse, the
keyboard walks the tree, and every edit analyses the edited block again at
once.

Saving writes one canonical layout: each brace on a line of its own and four
blanks of indentation per level. The same layout is available from the command
line (quillet --format), without the window.]=])
set(CPACK_PACKAGE_CONTACT "${QUILLET_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

# Everything that a full installation puts in place but the uncompressed manual page, and
# the files of the package alone (the page compressed, the changelog).
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};program;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLET_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws "Courier New" as Liberation Mono, which no linked library names, and what
# that font lacks with DejaVu Sans Mono and Unifont (Greek, Cyrillic, symbols, CJK).
# clangd gives the problems and Go to Definition; without it the editor works as before.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, fonts-unifont, clangd")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
