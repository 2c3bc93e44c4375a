# SPDX-License-Identifier: Zlib
# Run by CPack on the files it is about to package (CPACK_PRE_BUILD_SCRIPTS): takes out of the
# programs and static libraries what Debian's own packages do not carry (dh_strip does the
# same): the compilers' .comment and .note sections, and the static libraries' debug
# information, with the archives' member times and owners zeroed.
file(GLOB_RECURSE programs LIST_DIRECTORIES false ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(FILTER programs INCLUDE REGEX "/bin/[^/]+$")
file(GLOB_RECURSE archives LIST_DIRECTORIES false ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a)
set(sections --remove-section=.comment --remove-section=.note)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_KIVLIB_STRIP} ${sections} ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(archive ${archives})
  execute_process(COMMAND ${CPACK_KIVLIB_STRIP} --strip-debug ${sections}
                          --enable-deterministic-archives ${archive}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
