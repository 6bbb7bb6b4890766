# The platform network library over libcurl (curl is used in Http.cpp only).
target_sources(base PRIVATE Http.cpp)
find_package(CURL REQUIRED)
# Only the header: the library is opened at the first request (see Http.cpp).
target_include_directories(base PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(base PRIVATE ${CMAKE_DL_LIBS})
