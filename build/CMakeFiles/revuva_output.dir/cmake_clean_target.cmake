file(REMOVE_RECURSE
  "librevuva_output.a"
)
