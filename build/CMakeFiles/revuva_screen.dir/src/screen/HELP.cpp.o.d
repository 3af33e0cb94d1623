CMakeFiles/revuva_screen.dir/src/screen/HELP.cpp.o: \
 /work/main/src/screen/HELP.cpp /usr/include/stdc-predef.h \
 /work/main/src/screen/HELP.h
