# Compiler warnings and sanitizers, applied to every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
                    -Woverloaded-virtual -Wimplicit-fallthrough)
if(QV_WERROR)
  add_compile_options(-Werror)
endif()
if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links the test programs several times faster than ld.bfd, above all
# with the sanitizers' runtime; ld.bfd stays where lld is missing. (The
# Windows build keeps mingw-w64's own linker.)
option(QV_LLD "Link with lld when the compiler can" ON)
if(QV_LLD AND NOT QV_WINDOWS_CROSS)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QV_COMPILER_LINKS_WITH_LLD)
  if(QV_COMPILER_LINKS_WITH_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
