file(REMOVE_RECURSE
  "librevuva_screen.a"
)
