CMakeFiles/revuva_reader.dir/src/reader/QUITREAD.cpp.o: \
 /work/main/src/reader/QUITREAD.cpp /usr/include/stdc-predef.h \
 /work/main/src/reader/QUITREAD.h
