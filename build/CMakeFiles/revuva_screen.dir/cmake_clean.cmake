file(REMOVE_RECURSE
  "CMakeFiles/revuva_screen.dir/src/screen/CONSOLE.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/CONSOLE.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/GETK.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/GETK.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/GETVAL.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/GETVAL.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/HELP.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/HELP.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/KEYTIME.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/KEYTIME.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/MENU.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/MENU.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/WINDOW.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/WINDOW.cpp.o.d"
  "CMakeFiles/revuva_screen.dir/src/screen/YESNO.cpp.o"
  "CMakeFiles/revuva_screen.dir/src/screen/YESNO.cpp.o.d"
  "librevuva_screen.a"
  "librevuva_screen.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/revuva_screen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
