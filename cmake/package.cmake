# cpack -G DEB (in the build folder) makes zat_VERSION_ARCH.deb from the
# install rules: the programs, fonts, start-up files, manual pages and
# documentation, installed under /usr. dpkg-shlibdeps (dpkg-dev) works out
# the libraries the programs need and declares them as dependencies.
set(CPACK_PACKAGE_NAME zat)
set(CPACK_PACKAGE_VENDOR "The ZAT project")
set(CPACK_PACKAGE_CONTACT "ZAT maintainers <zat@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drawing language with interpreter, curve fitter and grid generator")
set(CPACK_PACKAGE_DESCRIPTION "ZAT is a drawing language for scientific figures: lines, arcs,
curves, boxes, markers, typeset text in vector fonts, and graphs of data
sets with axes, error bars, bars, fills, keys and smoothing. kzat runs a
script and writes an HPGL plotter file; eqmatch fits an equation to x,y
data and writes a script of the fit; surfgen tabulates z = f(x, y).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS hp2xx)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_IGNORE_FILES "/build" "/\\\\.git/")
include(CPack)
