# SPDX-License-Identifier: Zlib
# Configures tests/headers in a scratch folder with the compiler of the build and builds it: the
# build fails, and with it the test, when a public header does not compile alone.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/headers -B ${WORK_DIR}
                        -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DSOURCE_DIR=${SOURCE_DIR}
                        -DGENERATED_DIR=${GENERATED_DIR}
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configure of the header check failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --parallel RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "a public header does not compile alone under the standard it promises")
endif()
