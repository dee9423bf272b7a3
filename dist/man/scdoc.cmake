# Turns one scdoc page into a compressed manual page:
#   cmake -DSCDOC=... -DIN=page.1.scd -DOUT=page.1 -P scdoc.cmake  ->  page.1.gz
# A page scdoc refuses leaves nothing behind.
file(REMOVE "${OUT}" "${OUT}.gz")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${IN}" OUTPUT_FILE "${OUT}"
  ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "scdoc cannot read ${IN}: ${error}")
endif()
# -n: no name or time stamp inside, so that the same page gives the same bytes.
execute_process(COMMAND gzip -9nf "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip cannot compress ${OUT}")
endif()
