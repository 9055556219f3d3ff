# Version of Debian's nlohmann-json3 package, for find_package(nlohmann_json 3).
set(PACKAGE_VERSION 3.11)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
set(PACKAGE_VERSION_EXACT FALSE)
