# The Debian package (cpack -G DEB, or ./scripts/dev package): everything `cmake --install`
# puts under the prefix, in /usr. Its dependencies are the shared libraries the program links,
# as dpkg-shlibdeps finds them.
set(TABRIX_PACKAGE_MAINTAINER "Tabrix developers <tabrix@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tbrx)
set(CPACK_PACKAGE_VENDOR "Tabrix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Excel workbooks into tables, text, scripts and documents")
set(CPACK_PACKAGE_CONTACT ${TABRIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME tbrx)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TABRIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open opens outputs (/open), the help page and the removal page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tabrix reads .xls, .xlsx and .xlsm workbooks and writes the rows of their
sheets as dBase tables with memo files, delimited or fixed-width text (TXT,
CSV, TSV), SQL and PRG scripts, HTML, XML, RSS 2.0, spreadsheet XML, JSON, RTF
or new XLS/XLSX workbooks. It can pick sheets and columns, filter, sort and
drop duplicate rows.

The command tbrx converts without a window, one workbook or a whole batch;
started without arguments it opens a wizard.")

include(CPack)
