CMakeFiles/revuva_reader.dir/src/reader/SCANART.cpp.o: \
 /work/main/src/reader/SCANART.cpp /usr/include/stdc-predef.h \
 /work/main/src/reader/SCANART.h
