# The platform network library over libcurl (curl is used in Http.cpp only).
target_sources(base PRIVATE Http.cpp)
find_package(CURL REQUIRED)
target_link_libraries(base PRIVATE CURL::libcurl)
