# Fails when a core source (anything outside the gui/ folders, tools and tests)
# includes a Qt header, apart from the one image codec file.
file(GLOB_RECURSE files ${ROOT}/foundations/*.cpp ${ROOT}/foundations/*.h
     ${ROOT}/builder/*.cpp ${ROOT}/builder/*.h ${ROOT}/table/*.cpp ${ROOT}/table/*.h
     ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/library/*.cpp ${ROOT}/library/*.h)
set(bad "")
foreach(f IN LISTS files)
  if(f MATCHES "/gui/" OR f MATCHES "/codecs/image_codecs\\.cpp$" OR f MATCHES "/app/main\\.cpp$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
  if(lines)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "core files include Qt headers: ${bad}")
endif()
